# Sourced by the build and test scripts: sets jobs to TAVI_JOBS, the number
# of compilers or tests run at once (a shared machine lowers it), or to the
# number of cores when it is not set.
jobs=${TAVI_JOBS:-$(nproc)}
case $jobs in
  '' | *[!0-9]* | 0*)
    echo "$(basename "$0"): TAVI_JOBS must be a whole number from 1 up, not '$jobs'" >&2
    exit 2 ;;
esac

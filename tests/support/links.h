// Links planted where the launchers write, as another user or a downloaded
// archive could plant them.
#pragma once

#include <string>
#include <utility>

enum class LinkKind {
    symbolic, // to an existing file
    dangling, // symbolic, to a file that does not exist
    hard,
};

const char* linkKindName(LinkKind kind);

// Plants a link at path to target. Under Wine a symbolic link is a Unix one
// (Wine makes none of its own and shows a Unix link as a plain file); on
// Windows CreateSymbolicLink, which may need a right the user lacks. Whether
// the link is in place; a dangling one's target is left missing.
bool plantLink(const std::string& path, const std::string& target, LinkKind kind);

// Removes the link itself, never its target (under Wine, DeleteFile on a
// Unix link deletes its target and leaves the link); a plain file as well.
void removeLink(const std::string& path);

// Removes the link when the test ends, however it ends: the test bench's
// removal of a test directory would delete the target and leave the link.
class PlantedLink {
  public:
    explicit PlantedLink(std::string path) : path_(std::move(path)) { removeLink(path_); }
    ~PlantedLink();
    PlantedLink(const PlantedLink&) = delete;
    PlantedLink& operator=(const PlantedLink&) = delete;

  private:
    std::string path_;
};

// Whether the two paths name one file (volume and file index).
bool sameFile(const std::string& a, const std::string& b);

/*
 * Copies a launcher's fault build over the installed one and prepares runs that carry the rules in
 * TAVI_FAULT.
 */
#include "fault_support.h"

#include "desktop_support.h"

#include <gtest/gtest.h>

void useFaultBuild(const Desktop& desktop, const std::string& program) {
    // A failed copy ends only this function, not the calling test.
    ASSERT_TRUE(copyFile(binDirectory() + "\\faults\\" + program,
                         desktop.installation.bin + "\\" + program));
}

ProgramRun faultRun(const Desktop& desktop, const std::string& program,
                    const std::vector<std::string>& args, const std::string& fault) {
    ProgramRun run = desktopRun(desktop, program, args);
    run.setEnv.emplace_back("TAVI_FAULT", fault);
    return run;
}

/*
 * Turns the process's arguments into changes to a LaunchConfig in one pass from left to right. VM
 * options, directive overrides and the choice of VM go through the same directive engine as the
 * configuration file, so they add to or replace what it set. Launcher switches set flags, and what
 * remains is collected in config.appArgs. State changes as the pass goes on, so an earlier
 * argument can affect how a later one is handled.
 */
#include "command_line.h"

#include "directives.h"
#include "messages.h"
#include "text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* const userDirOption = "-J-Dide.user.dir=";

bool isHelpOption(const char* arg) {
    return strcmp(arg, "-?") == 0 || strcmp(arg, "-help") == 0 || strcmp(arg, "/help") == 0 ||
           strcmp(arg, "/?") == 0;
}

void passVmOption(LaunchConfig& config, const char* arg) {
    // Only "-J" is cut off: "-J-Xmx1g" hands on "-Xmx1g".
    applyDirective(config, AddVMOption, arg + 2);
    // The option has already gone to the directive above; userHome follows it too, but an empty
    // value leaves userHome as it was.
    if (startsWith(arg, userDirOption) && arg[strlen(userDirOption)] != '\0')
        assignString(&config.userHome, concatStrings(arg + strlen(userDirOption)));
}

// "--<keyword>=<value>": the value is everything after the first '='.
void overrideDirective(LaunchConfig& config, const char* arg) {
    // The split writes into a copy, so argv keeps its text. "--SetJavaVM=fvm" gives keyword
    // "SetJavaVM" and value "fvm"; without '=' nothing is applied.
    char* copy = concatStrings(arg + 2);
    char* equals = strchr(copy, '=');
    if (equals) {
        *equals = '\0';
        applyNamedDirective(config, copy, equals + 1);
    }
    free(copy);
}

// Without a VM named yet, the debug set-up picks the VM with the built-in
// debugger; any other VM but that one is debugged over JDWP.
void setUpDebugging(LaunchConfig& config) {
    applyDirective(config, AddJavaLibFile, "..\\lib\\tavi-remote.jar");
    if (isNullOrEmpty(config.vmName)) {
        applyDirective(config, SetJavaVM, "fvm");
        applyDirective(config, AddVMOption, "-XXdebug");
    } else if (strcmp(config.vmName, "fvm") == 0) {
        applyDirective(config, AddVMOption, "-XXdebug");
    } else {
        applyDirective(config, AddVMOption, "-Xdebug");
        applyDirective(config, AddVMOption, "-Xrunjdwp:transport=dt_socket,server=y,address=4000");
        printf("\n*** Port is 4000 ***\n*** Waiting for JPDA debugger connection\n");
    }
}

void addApplicationArgument(LaunchConfig& config, const char* arg, const char* startingDir) {
    char* resolved = resolveAgainst(arg, startingDir);
    // The list takes over the string it is given, so resolved is freed only when the argument is
    // stored as typed.
    if (pathExists(resolved)) {
        append(config.appArgs, resolved);
        if (config.verbose)
            printf("Added sanitized app cmd line arg: %s\n", resolved);
    } else {
        free(resolved);
        append(config.appArgs, concatStrings(arg));
        if (config.verbose)
            printf("Added app cmd line arg: %s\n", arg);
    }
    // Counts by the leading character alone, whether or not such a path exists.
    if (arg[0] != '-')
        ++config.fileArgCount;
}

} // namespace

// The rules run in this order; the first that matches decides what becomes
// of the argument. What no rule finishes is an application argument.
void interpretCommandLine(LaunchConfig& config, int argc, char** argv, const char* startingDir) {
    config.updateMode = false;
    config.newInstance = false;
    config.verbose = false;
    config.fileArgCount = 0;
    freeAll(config.appArgs);

    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (isNullOrEmpty(arg))
            continue;
        if (startsWith(arg, "-J")) {
            passVmOption(config, arg);
            continue;
        }
        if (startsWith(arg, "--")) {
            overrideDirective(config, arg);
            continue;
        }
        // Tested before the switches below, so a known VM's name wins over a switch spelled the
        // same. The VM catalogue must be loaded by now.
        if (arg[0] == '-' && isKnownVm(config, arg + 1)) {
            applyDirective(config, SetJavaVM, arg + 1);
            continue;
        }
        if (strcmp(arg, "-update") == 0) {
            config.updateMode = true;
            continue;
        }
        if (strcmp(arg, "-multi") == 0) {
            config.newInstance = true;
            continue;
        }
        if (strcmp(arg, "-mainclass") == 0) {
            if (i + 1 >= argc)
                fatalError(msgMainClassOperand, nullptr);
            // Stepping i consumes the operand, so it is not interpreted itself, even if it begins
            // with '-'.
            applyDirective(config, SetMainClass, argv[++i]);
            continue;
        }
        if (strcmp(arg, "-debug") == 0 || strcmp(arg, "-uidebug") == 0) {
            setUpDebugging(config);
            config.newInstance = true;
            // "-debug" ends here, while "-uidebug" also goes on to the application.
            if (strcmp(arg, "-debug") == 0)
                continue;
        } else if (isHelpOption(arg)) {
            if (!config.handleHelp)
                showHelp();
            // Every spelling reaches the application as "-help", whose '-' also keeps "/?" out of
            // fileArgCount.
            arg = "-help";
        } else if (strcmp(arg, "-verbose") == 0) {
            if (!config.handleHelp) {
                config.verbose = true;
                continue;
            }
        } else if (strcmp(arg, "-make") == 0 || strcmp(arg, "-rebuild") == 0) {
            config.newInstance = true;
        }
        addApplicationArgument(config, arg, startingDir);
    }
}

char* resolveAgainst(const char* argument, const char* base) {
    if (argument[0] == '-' || !base)
        return concatStrings(argument);
    // A drive letter counts as rooted, even in "C:a.txt". Testing argument[0] first keeps an empty
    // argument from being read past its end.
    if (argument[0] == '/' || argument[0] == '\\' || (argument[0] && argument[1] == ':'))
        return concatStrings(argument);
    return concatStrings(base, "\\", argument);
}

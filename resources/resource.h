// Resource identifiers shared by the programs and their resource script.
#pragma once

#define IDD_JAVA_HOME 101
#define IDI_LAUNCHER 102
#define IDC_JAVA_HOME_EDIT 1000
#define IDC_BROWSE 1001

// The kvpack sub-commands. Each takes the arguments after its own name and returns the exit code.
#pragma once

int RunAceCommand(int argc, char** argv);   // ace create|list|test|extract
int RunBuildCommand(int argc, char** argv);  // build --runtime R --product P -o OUT
int RunShowCommand(int argc, char** argv);   // show INSTALLER

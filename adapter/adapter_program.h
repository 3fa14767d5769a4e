#pragma once
// The adapter as a program: povray OPTION-FILE... in the directory the start batch left
// current.
namespace adapter {

// Arguments that begin with + or - are switches, the others option files, all read in
// order. Returns the exit code: POV-Ray's, or 1 when an option file cannot be read or
// POV-Ray could not render what it names, 127 when there is no POV-Ray to run.
int run_adapter(int argc, char** argv);

}  // namespace adapter

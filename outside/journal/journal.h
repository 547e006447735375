#pragma once
// The journal of a stand-in program: lines appended to the file that an
// environment variable names, so that a test can read how the stand-in was
// started and what it did. Nothing is written when the variable is unset.
//
// Any thread; each line is appended with one write.

#include <string_view>

namespace outside_journal {

// Appends line and a line break to the file named by the variable.
void AppendLine(const char* variable, std::string_view line);

// Appends "program <argv[0]>", then "argument <text>" for each argument.
void AppendStart(const char* variable, int argc, char** argv);

}  // namespace outside_journal

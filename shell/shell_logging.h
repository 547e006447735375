#pragma once
// Logging for the whole client process, set up by the start-up shell from its
// options before the client's libraries start: the common record attributes,
// the sinks the options ask for, and one record format for all of them:
//   [2026-12-17 08:07:28] 12: <INFO> (Core) message
// The shell itself writes no record; the client's libraries do, from any
// thread, once the set-up is done.

#include <filesystem>
#include <string>
#include <string_view>

namespace tavimo::shell {

// Reads "log_to_stdout", "log_to_file", "log_path", "log_level" and
// "log_on_channel" from the shell's options and adds attributes and sinks.
// A log folder that cannot be written is reported on standard error and
// its files left out; with no sink at all nothing is printed.
void SetupLogging();

// Global "LineId" (1 for the process's first record) and "Timestamp".
void AddCommonAttributes();
// Standard error (std::clog), flushed after each record, info and above.
void AddConsoleSink();
// One file per severity from level up to fatal ("debug.log" ... "fatal.log"),
// each taking the records of its severity and above.
void AddSeveritySinks(const std::string& folder, int level);
// "<folder>/<channel>.log" taking the records of that channel only.
void AddChannelSink(const std::string& channel, const std::string& folder);

// "debug", "info", "warning", "error", "fatal" (any case) to 0..4; else 1.
int ParseSeverity(std::string_view text);

// "Kestrin/Tavimo/Log/" in the state folder ($XDG_STATE_HOME).
std::filesystem::path DefaultLogFolder();

// The channels that get a file of their own with "log_on_channel".
inline constexpr const char* kLogChannels[] = {"Common",     "Core",       "Framework",      "Misc",
                                               "PluginCloud", "PluginHome", "PluginMore",   "PluginTaskPlan",
                                               "Tavimo",     "TaskDispatch"};

// Writes what the sinks still hold, then removes every sink.
void FlushLogging();
void RemoveAllLogSinks();

}  // namespace tavimo::shell

/*
 * Turns the shell's options into Boost.Log sinks on the process-wide logging core. SetupLogging
 * reads the options, adds the shared record attributes, then adds a console sink, files by
 * severity and files by channel as asked, provided the log folder can be used. Every sink formats
 * through FormatRecord, and its own filter decides which records it takes, so one record can land
 * in several places with the same line number. The core owns the sinks until RemoveAllLogSinks
 * lets them go.
 */
#include "shell/shell_logging.h"

#include <unistd.h>

#include <boost/core/null_deleter.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/log/attributes/clock.hpp>
#include <boost/log/attributes/counter.hpp>
#include <boost/log/core.hpp>
#include <boost/log/expressions.hpp>
#include <boost/log/sinks/sync_frontend.hpp>
#include <boost/log/sinks/text_ostream_backend.hpp>
#include <boost/log/utility/formatting_ostream.hpp>
#include <boost/make_shared.hpp>
#include <cstdio>
#include <iostream>

#include "outside/common/kestrin_log.h"
#include "platform/folders.h"
#include "platform/text.h"
#include "shell/log_file_backend.h"
#include "shell/shell_options.h"

namespace tavimo::shell {
namespace {

namespace logging = boost::log;
namespace sinks = boost::log::sinks;
namespace expr = boost::log::expressions;
using kestrin::util::log::SeverityLevel;

// These three tables are indexed by the severity's number, 0 to 4, and must keep the same order
// and length.
constexpr const char* kSeverityTags[] = {"DEBG", "INFO", "WARN", "ERRR", "FATL"};
constexpr const char* kSeverityNames[] = {"debug", "info", "warning", "error", "fatal"};
constexpr const char* kSeverityFiles[] = {"debug.log", "info.log", "warning.log", "error.log", "fatal.log"};

void FormatTimestamp(const logging::record_view& record, logging::formatting_ostream& out) {
  auto stamp = logging::extract<boost::posix_time::ptime>("Timestamp", record);
  // A missing stamp, or a special value such as not-a-date-time, has no calendar fields to print,
  // so the record goes without one.
  if (!stamp || stamp->is_special()) return;
  auto date = stamp->date();
  auto time = stamp->time_of_day();
  char text[64];
  std::snprintf(text, sizeof(text), "[%04d-%02d-%02d %02d:%02d:%02d] ", static_cast<int>(date.year()),
                static_cast<int>(date.month()), static_cast<int>(date.day()), static_cast<int>(time.hours()),
                static_cast<int>(time.minutes()), static_cast<int>(time.seconds()));
  out << text;
}

// The severity's tag, or its number when it has none.
void FormatSeverity(const logging::record_view& record, logging::formatting_ostream& out) {
  auto severity = logging::extract<SeverityLevel>("Severity", record);
  if (!severity) return;
  int level = static_cast<int>(*severity);
  if (level >= 0 && level < 5)
    out << kSeverityTags[level];
  else
    out << level;
}

// A missing attribute leaves its place empty but keeps the punctuation: the fourth record, a
// warning without a channel, ends as "4: <WARN> () text".
void FormatRecord(const logging::record_view& record, logging::formatting_ostream& out) {
  FormatTimestamp(record, out);
  if (auto id = logging::extract<unsigned int>("LineId", record)) out << *id;
  out << ": <";
  FormatSeverity(record, out);
  out << "> (";
  if (auto channel = logging::extract<std::string>("Channel", record)) out << *channel;
  out << ") " << record[expr::smessage];
}

// "<folder>/<name>", with no separator added when the folder is empty or
// already ends in one.
std::string LogFilePath(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '/' || folder.back() == '\\') return folder + name;
  return folder + "/" + name;
}

using FileSink = sinks::synchronous_sink<LogFileBackend>;

// No rotation; written at the end. Every file holds this run only.
boost::shared_ptr<FileSink> NewFileSink(const std::string& path) {
  // Making the backend already empties a file left at this path, so a sink must be made only by
  // the process that owns the logs.
  auto sink = boost::make_shared<FileSink>(boost::make_shared<LogFileBackend>(path));
  sink->set_formatter(&FormatRecord);
  return sink;
}

// Makes the folder when missing; false, with the reason on standard error,
// when files cannot be written there.
bool UsableLogFolder(const std::string& folder) {
  std::error_code error;
  if (!folder.empty()) std::filesystem::create_directories(folder, error);
  // An empty folder is refused because LogFilePath would then give a bare name in the working
  // directory. Making files in a folder takes both write and search permission, hence the two
  // access bits.
  if (folder.empty() || error || !std::filesystem::is_directory(folder, error) ||
      ::access(folder.c_str(), W_OK | X_OK) != 0) {
    std::fprintf(stderr, "Tavimo: log files cannot be written to \"%s\"%s%s; logging to files is off\n",
                 folder.c_str(), error ? ": " : "", error ? error.message().c_str() : "");
    return false;
  }
  return true;
}

}  // namespace

// Meant to run once: a second call would add a second set of sinks, and each record would be
// written twice.
void SetupLogging() {
  const bool to_stdout = HasOption("log_to_stdout");
  const bool to_file = HasOption("log_to_file");
  const bool on_channel = HasOption("log_on_channel");
  const std::string folder = HasOption("log_path") ? OptionText("log_path") : DefaultLogFolder().string();
  // Without the option every severity gets its file (0); an option that names no severity gives 1,
  // so debug.log is left out.
  const int level = HasOption("log_level") ? ParseSeverity(OptionText("log_level")) : 0;

  AddCommonAttributes();
  if (to_stdout) AddConsoleSink();
  // The folder is checked, and made, only when some file is wanted, and one check serves both
  // kinds of file.
  const bool files = (to_file || on_channel) && UsableLogFolder(folder);
  if (files && to_file) AddSeveritySinks(folder, level);
  if (files && on_channel)
    for (const char* channel : kLogChannels) AddChannelSink(channel, folder);
  // Without a sink of ours the library would print every record itself.
  logging::core::get()->set_logging_enabled(to_stdout || files);
}

void AddCommonAttributes() {
  auto core = logging::core::get();
  // One counter serves all channels and sinks. A record that a sink filters out still uses up its
  // number, so a file's numbers can have gaps.
  core->add_global_attribute("LineId", logging::attributes::counter<unsigned int>(1));
  core->add_global_attribute("Timestamp", logging::attributes::local_clock());
}

void AddConsoleSink() {
  auto backend = boost::make_shared<sinks::text_ostream_backend>();
  // The null deleter keeps the sink from deleting std::clog, which it does not own.
  backend->add_stream(boost::shared_ptr<std::ostream>(&std::clog, boost::null_deleter()));
  backend->auto_flush(true);
  auto sink = boost::make_shared<sinks::synchronous_sink<sinks::text_ostream_backend>>(backend);
  sink->set_formatter(&FormatRecord);
  // The threshold is fixed: "log_level" changes the severity files only.
  sink->set_filter(expr::attr<SeverityLevel>("Severity") >= kestrin::util::log::info);
  logging::core::get()->add_sink(sink);
}

void AddSeveritySinks(const std::string& folder, int level) {
  // Level 2 gives warning.log, error.log and fatal.log; a level below 0 counts as 0, and one above
  // 4 gives no file.
  for (int severity = std::max(level, 0); severity <= 4; ++severity) {
    auto sink = NewFileSink(LogFilePath(folder, kSeverityFiles[severity]));
    sink->set_filter(expr::attr<SeverityLevel>("Severity") >= static_cast<SeverityLevel>(severity));
    logging::core::get()->add_sink(sink);
  }
}

void AddChannelSink(const std::string& channel, const std::string& folder) {
  auto sink = NewFileSink(LogFilePath(folder, channel + ".log"));
  // The name must match exactly, case included, and the severity does not matter: debug records
  // are taken whatever "log_level" says.
  sink->set_filter(expr::attr<std::string>("Channel") == channel);
  logging::core::get()->add_sink(sink);
}

int ParseSeverity(std::string_view text) {
  for (int level = 0; level < 5; ++level)
    if (platform::EqualsIgnoringCase(text, kSeverityNames[level])) return level;
  return 1;
}

// The closing slash stays in the string, so LogFilePath adds none of its own.
std::filesystem::path DefaultLogFolder() { return platform::StateFolder() / "Kestrin/Tavimo/Log/"; }

void FlushLogging() { logging::core::get()->flush(); }
// The core holds the last reference to each sink set up here, so this also destroys the file
// backends, which write what is pending and close their files.
void RemoveAllLogSinks() { logging::core::get()->remove_all_sinks(); }

}  // namespace tavimo::shell

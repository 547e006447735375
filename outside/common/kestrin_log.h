#pragma once
// The client's log records: a severity and a "Channel" attribute on every
// record, written into the process's boost.log core, which the start-up
// shell fills with sinks before any client library starts.

#include <string>

namespace kestrin::util::log {

// Stored in the record's "Severity" attribute; values above fatal occur.
enum SeverityLevel { debug = 0, info = 1, warning = 2, error = 3, fatal = 4 };

// Writes one record with this severity and channel.
void Write(SeverityLevel severity, const std::string& channel, const std::string& message);
// Writes one record that carries no channel at all.
void WriteWithoutChannel(SeverityLevel severity, const std::string& message);

}  // namespace kestrin::util::log

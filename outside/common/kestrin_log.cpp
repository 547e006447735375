/*
 * Builds a logger for each record, so callers keep none and threads share none; the record goes to
 * the sinks the logging core holds at that moment.
 */
#include "outside/common/kestrin_log.h"

#include <boost/log/sources/record_ostream.hpp>
#include <boost/log/sources/severity_channel_logger.hpp>
#include <boost/log/sources/severity_logger.hpp>

namespace kestrin::util::log {

void Write(SeverityLevel severity, const std::string& channel, const std::string& message) {
  boost::log::sources::severity_channel_logger_mt<SeverityLevel, std::string> logger(
      boost::log::keywords::channel = channel);
  BOOST_LOG_SEV(logger, severity) << message;
}

void WriteWithoutChannel(SeverityLevel severity, const std::string& message) {
  // This logger type adds no "Channel" attribute, so filters find it absent rather than empty.
  boost::log::sources::severity_logger_mt<SeverityLevel> logger;
  BOOST_LOG_SEV(logger, severity) << message;
}

}  // namespace kestrin::util::log

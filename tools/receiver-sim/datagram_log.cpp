/*
 * Writes a log of one JSON record per line, to a file or to standard output. Open picks the
 * target, and each Record method builds an object and hands it to WriteLine. Times count in
 * milliseconds from start_, with RecordStart also giving that zero itself, so records can be
 * compared with other monotonic times.
 */
#include "tools/receiver-sim/datagram_log.h"

#include <arpa/inet.h>

#include <cstring>

#include "multicast/talk_log.h"
#include "tools/receiver-sim/sim_json.h"

// Standard output belongs to the whole process, so it is left open when the log lets go of it.
void DatagramLog::FileCloser::operator()(FILE* file) const {
  if (file != stdout) fclose(file);
}

bool DatagramLog::Open(const std::string& path, std::string* error) {
  if (path == "-") {
    file_.reset(stdout);
    return true;
  }
  // An existing log is emptied, and the "e" keeps the descriptor from passing to programs started
  // by exec.
  file_.reset(fopen(path.c_str(), "we"));
  if (!file_) {
    *error = "cannot open log " + path + ": " + strerror(errno);
    return false;
  }
  return true;
}

// Without an open log the record is dropped. Flushing after each line lets a reader follow the log
// live and keeps earlier records if the process is killed.
void DatagramLog::WriteLine(const std::string& line) {
  if (!file_) return;
  fputs(line.c_str(), file_.get());
  fputc('\n', file_.get());
  fflush(file_.get());
}

void DatagramLog::RecordStart(const std::string& guid, uint16_t port) {
  Json::Value record(Json::objectValue);
  record["time_ms"] = 0.0;
  // The log's zero on the monotonic clock, which every process of the machine shares: a reader
  // can set the records beside its own times.
  record["steady_ms"] =
      std::chrono::duration_cast<std::chrono::microseconds>(start_.time_since_epoch()).count() /
      1000.0;
  record["dir"] = "start";
  record["guid"] = guid;
  record["port"] = port;
  WriteLine(WriteLogLine(record));
}

void DatagramLog::RecordSession(const char* event, const std::string& sid) {
  Json::Value record(Json::objectValue);
  auto elapsed = std::chrono::steady_clock::now() - start_;
  record["time_ms"] =
      std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() / 1000.0;
  record["dir"] = "session";
  record["cmd"] = event;
  record["sid"] = sid;
  WriteLine(WriteLogLine(record));
}

void DatagramLog::Record(const char* dir, const sockaddr_in& peer, const std::string& data) {
  Json::Value record(Json::objectValue);
  // Counting microseconds before dividing keeps the fraction: 1234567 becomes 1234.567.
  auto elapsed = std::chrono::steady_clock::now() - start_;
  record["time_ms"] =
      std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() / 1000.0;
  record["dir"] = dir;
  char ip[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &peer.sin_addr, ip, sizeof(ip));
  record["peer"] = std::string(ip) + ":" + std::to_string(ntohs(peer.sin_port));
  record["bytes"] = static_cast<Json::UInt64>(data.size());
  Json::Value message;
  // A datagram that does not parse is still logged, only without these three fields.
  if (ParseMessage(data, &message)) {
    record["cmd"] = ReadText(message, "CMD");
    record["msgid"] = ReadText(message, "MSGID");
    record["sid"] = ReadText(message, "SID");
  }
  // The text goes through MaskIcePwd before it is logged, while "bytes" above counts the data as
  // it was passed in.
  record["data"] = MaskIcePwd(data);
  WriteLine(WriteLogLine(record));
}

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/receiver-sim/answer_edit.h"

// What the simulated receiver says and how it misbehaves; filled from the command line.
struct SimOptions {
  enum class ReportTarget { kGroup, kUnicast };

  std::string name = "receiver-sim";
  std::string guid = "receiver-sim-0001";
  std::string model = "SIM-1";
  int width = 1920;
  int height = 1080;
  bool accept = true;
  std::string busy_reason = "1";
  bool silent = false;
  bool no_answer = false;  // acknowledge offers but never answer them
  int drop_acks = 0;
  bool wrong_sid = false;
  int end_after_ms = -1;  // -1: the device never ends the share itself
  int end_reason = 1;
  bool timeout_instead = false;
  AnswerEdit answer_edit = AnswerEdit::kNone;
  // Key-frame requests (PLI) and NACKs sent per second while video comes; 0: only as needed.
  int pli_storm = 0;
  int nack_storm = 0;
  int nack_entries = 1;        // in each NACK of the storm
  std::string log_path = "-";  // "-" is standard output
  std::string bind_ip;         // empty: the interface the group route picks
  uint16_t port = 30001;
  int report_interval_ms = 1000;
  ReportTarget report_active_to = ReportTarget::kGroup;
  bool status = false;  // a line a second on standard error with what is decoded
  bool help = false;
};

// Parses the arguments after the program name. False with *error naming the bad option.
bool ParseSimOptions(const std::vector<std::string>& args, SimOptions* options, std::string* error);

// The --help text.
std::string SimUsage();

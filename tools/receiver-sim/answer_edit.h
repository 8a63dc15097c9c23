#pragma once

// A hostile receiver's answers: the answer's first video payload type given another codec, a
// second rtpmap of another codec, or a number the offer never gave.

#include <string>

enum class AnswerEdit { kNone, kRecodec, kDuplicateRtpmap, kUnoffered };

// "recodec", "duplicate-rtpmap", "unoffered"; false for another text.
bool ParseAnswerEdit(const std::string& text, AnswerEdit* edit);
// The answer with the edit applied to its first video payload type (unchanged for kNone or an
// answer without one).
std::string EditAnswer(const std::string& sdp, AnswerEdit edit);

#pragma once

// Bounds what webrtcbin's retransmission sender (rtprtxsend) keeps and resends: a history of a
// short window, and a resend budget that drops the NACKed packets beyond it before rtprtxsend
// queues a resend for them (its queue of resends has no limit of its own).

#include <gst/gst.h>

#include <memory>

#include "webrtc/resend_budget.h"

namespace webrtc {

// The history a resend can come from: what a receiver can still use.
constexpr guint kRetransmissionHistoryMs = 1000;
constexpr guint kRetransmissionHistoryPackets = 500;

// Any thread, when webrtcbin has made the element. budget is shared with the probes it adds,
// which live as long as the element.
void LimitRetransmission(GstElement* rtprtxsend, std::shared_ptr<ResendBudget> budget);

}  // namespace webrtc

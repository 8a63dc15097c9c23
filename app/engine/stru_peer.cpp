/*
 * Builds device entries whose last_seen is a given time or now.
 */
#include "app/engine/stru_peer.h"

STRU_Peer::STRU_Peer() : STRU_Peer(std::chrono::system_clock::now()) {}

STRU_Peer::STRU_Peer(TimePoint now) : last_seen(now) {}

#pragma once

#include "platform/com/data_object.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Data another program offers (the clipboard, a drag): the formats are known from the target
// names, and a format's bytes are fetched and converted only when first asked for, so a paste
// or drop that takes text never fetches or decodes the picture beside it. UI thread.

struct Offer {
  CLIPFORMAT format;
  std::string target;
};

// One offer per format this layer carries, in the owner's order ("HTML Format" under its own
// name only when text/html is not there), at most 16.
std::vector<Offer> OffersFromTargets(std::vector<std::string> targets);

// Fetches a target's bytes from the owner; nothing when they cannot be had.
using FetchTarget = std::function<std::optional<std::vector<uint8_t>>(const std::string& target)>;

// A new read-only object with one reference. GetData fetches the format once (the result,
// data or failure, is kept) and converts it within the caps of ImportFormatBytes; without a
// fetch the formats are only listed and GetData gives E_UNEXPECTED. E_POINTER for a null out.
HRESULT CreateOfferedData(std::vector<Offer> offers, FetchTarget fetch, IDataObject** out);

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/image_codec.h"

// Artwork of the program's own resources decoded ahead on a thread of its own, so that the
// windows that show it first do not wait for the decoding. Any thread.

// Starts decoding the resources of `type` with these ids, in their order.
void PrefetchResourceImages(const std::wstring& type, const std::vector<int>& ids);

// The decoded image of the resource when a prefetch was asked for it, waiting for it if it is
// still being decoded; each is handed out once. Empty when none was asked for (or the bytes did
// not decode): the caller decodes as usual.
std::optional<gfx::DecodedImage> TakePrefetchedImage(const std::wstring& type, int id);

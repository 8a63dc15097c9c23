/*
 * Decodes resource images on worker threads and keeps each result until it is taken. Start
 * registers the keys and launches a worker, Decode fills the entries in, and Take waits for an
 * entry, moves its image out and removes it. One mutex guards the shared map, and one condition
 * variable announces finished entries.
 */
#include "uilib/render/image_prefetch.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <span>
#include <thread>
#include <utility>

#include "uilib/base/files.h"

namespace {

using ResourceKey = std::pair<std::wstring, int>;

class Prefetcher {
 public:
  ~Prefetcher() {
    // Workers use the members, so they are joined before those are destroyed.
    for (std::thread& worker : workers_) worker.join();
  }

  void Start(const std::wstring& type, const std::vector<int>& ids) {
    std::vector<ResourceKey> keys;
    {
      std::lock_guard<std::mutex> guard(lock_);
      for (int id : ids) {
        ResourceKey key(type, id);
        // A key that is already pending or not yet taken is not queued again.
        if (entries_.emplace(key, Entry{}).second) keys.push_back(std::move(key));
      }
      workers_.emplace_back([this, keys = std::move(keys)] { Decode(keys); });
    }
  }

  std::optional<gfx::DecodedImage> Take(const std::wstring& type, int id) {
    std::unique_lock<std::mutex> guard(lock_);
    auto found = entries_.find(ResourceKey(type, id));
    if (found == entries_.end()) return std::nullopt;
    // Waiting releases the lock, so the worker can store its result.
    decoded_.wait(guard, [&] { return found->second.done; });
    std::optional<gfx::DecodedImage> image = std::move(found->second.image);
    entries_.erase(found);
    return image;
  }

 private:
  struct Entry {
    bool done = false;
    std::optional<gfx::DecodedImage> image;
  };

  void Decode(const std::vector<ResourceKey>& keys) {
    for (const ResourceKey& key : keys) {
      std::string bytes;
      // Loading and decoding run without the lock, so other calls are not held up meanwhile.
      LoadResourceBytes(nullptr, key.second, key.first, bytes);
      std::optional<gfx::DecodedImage> image;
      if (!bytes.empty()) {
        image = gfx::DecodeImage(
            std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
      }
      std::lock_guard<std::mutex> guard(lock_);
      auto found = entries_.find(key);
      if (found == entries_.end()) continue;
      found->second.image = std::move(image);
      // The entry is marked done even when no image came out; otherwise Take would wait forever.
      found->second.done = true;
      decoded_.notify_all();
    }
  }

  std::mutex lock_;
  std::condition_variable decoded_;
  std::map<ResourceKey, Entry> entries_;
  std::vector<std::thread> workers_;
};

Prefetcher& SharedPrefetcher() {
  static Prefetcher prefetcher;
  return prefetcher;
}

}  // namespace

void PrefetchResourceImages(const std::wstring& type, const std::vector<int>& ids) {
  SharedPrefetcher().Start(type, ids);
}

std::optional<gfx::DecodedImage> TakePrefetchedImage(const std::wstring& type, int id) {
  return SharedPrefetcher().Take(type, id);
}

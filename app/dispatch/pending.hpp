#pragma once
// The managed state `Pending`: the update that the last update check found, taken out by the
// install. Registered once on the builder before start.
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace quorath {

struct UpdateInfo {
  std::string version;
  std::optional<std::string> notes;
};

// Copies share one slot, so the value registered on the builder is the one the commands see.
struct Pending {
  struct Slot {
    std::mutex mutex;
    std::optional<UpdateInfo> update;
  };
  std::shared_ptr<Slot> slot{std::make_shared<Slot>()};
};

} // namespace quorath

#pragma once
// The managed state `Pending`: the update that the last update check found, taken out by the
// install. Registered once, empty, on the builder before start.
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "app/updates/update_offer.hpp"

namespace quorath {

// Copies share one slot, so the value registered on the builder is the one the commands see.
struct Pending {
  struct Slot {
    std::mutex mutex;
    std::optional<UpdateOffer> offer;
  };
  std::shared_ptr<Slot> slot{std::make_shared<Slot>()};

  // Stores the result of a check (an offer or none), dropping what was held.
  void replace(std::optional<UpdateOffer> offer) const {
    std::lock_guard lock(slot->mutex);
    slot->offer = std::move(offer);
  }
  // Takes the held offer out, leaving none.
  std::optional<UpdateOffer> take() const {
    std::lock_guard lock(slot->mutex);
    return std::exchange(slot->offer, std::nullopt);
  }
};

} // namespace quorath

#pragma once
// One value per type, handed to commands as a parameter. Registering a type twice on the
// builder is a programming error that stops the program; the setup hook uses try_manage, which
// keeps a value already present. Values are shared, so a command keeps its value alive while it
// runs; the types guard their own contents (Pending has its own mutex).
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <typeindex>
#include <typeinfo>
#include <utility>

namespace quorath {

class ManagedState {
 public:
  // Registers the value of type T; a second registration of T stops the program.
  template <typename T>
  void manage(T value) {
    if (!try_manage<T>(std::move(value))) {
      std::fprintf(stderr, "fatal: state for type '%s' is already managed\n", typeid(T).name());
      std::abort();
    }
  }

  // Registers the value unless T is already registered; false (and the value released at
  // once) when one was there.
  template <typename T>
  bool try_manage(T value) {
    std::lock_guard lock(m_mutex);
    auto [it, inserted] = m_values.try_emplace(std::type_index(typeid(T)), nullptr);
    if (!inserted) return false;
    it->second = std::make_shared<T>(std::move(value));
    return true;
  }

  // The registered value of type T, or null when none is registered.
  template <typename T>
  std::shared_ptr<T> get() const {
    std::lock_guard lock(m_mutex);
    auto it = m_values.find(std::type_index(typeid(T)));
    if (it == m_values.end()) return nullptr;
    return std::static_pointer_cast<T>(it->second);
  }

 private:
  mutable std::mutex m_mutex;
  std::map<std::type_index, std::shared_ptr<void>> m_values;
};

} // namespace quorath

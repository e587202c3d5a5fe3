#pragma once
// Owns one reference to a GObject (or anything released with g_object_unref).
#include <utility>

#include <glib-object.h>

namespace quorath {

template <typename T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  // Takes over a reference that the caller owns (a "transfer full" result).
  static GObjectPtr adopt(T* object) { return GObjectPtr(object); }
  // Owns a newly made widget or other initially unowned object: its floating reference becomes
  // this one.
  static GObjectPtr sink(T* object) {
    if (object) g_object_ref_sink(object);
    return GObjectPtr(object);
  }
  // Adds a reference of its own to an object the caller does not own.
  static GObjectPtr retain(T* object) {
    if (object) g_object_ref(object);
    return GObjectPtr(object);
  }

  GObjectPtr(const GObjectPtr& other) : m_object(other.m_object) {
    if (m_object) g_object_ref(m_object);
  }
  GObjectPtr(GObjectPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr other) noexcept {
    std::swap(m_object, other.m_object);
    return *this;
  }
  ~GObjectPtr() {
    if (m_object) g_object_unref(m_object);
  }

  T* get() const { return m_object; }
  explicit operator bool() const { return m_object != nullptr; }

 private:
  explicit GObjectPtr(T* object) : m_object(object) {}
  T* m_object = nullptr;
};

} // namespace quorath

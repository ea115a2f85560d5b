#pragma once
// A process-wide service the backends may replace (the ads SDK, the share sheet, ...): never
// empty, with a built-in stand-in. A replaced service stays alive until the next replacement,
// since callers may still hold a reference from get(); it is released outside the lock,
// because its destructor may call get() again.
#include <memory>
#include <mutex>

namespace engine {

template <class T, class Default>
class ServiceSlot {
public:
    T& get() {
        std::lock_guard lock(mutex_);
        if (!current_) current_ = std::make_shared<Default>();
        return *current_;
    }
    // nullptr puts the built-in stand-in back.
    void set(std::shared_ptr<T> next) {
        std::shared_ptr<T> dropped;
        {
            std::lock_guard lock(mutex_);
            dropped = std::move(retired_);
            retired_ = std::move(current_);
            current_ = next ? std::move(next) : std::make_shared<Default>();
        }
    }

private:
    std::mutex mutex_;
    std::shared_ptr<T> current_;
    std::shared_ptr<T> retired_;
};

}  // namespace engine

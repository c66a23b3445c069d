// The persistent store: 32-bit integers under string keys.
// A key that was never written reads 0. Writes stay in memory until flush(),
// which commits all of them at once or none; front ends decide where the
// values live (a SQLite file on the desktop, localStorage in a browser).
#pragma once

#include <map>
#include <string>

namespace engine {

class Store {
public:
    virtual ~Store() = default;
    virtual int get(const std::string& key) const = 0;
    virtual void set(const std::string& key, int value) = 0;
    virtual bool exists(const std::string& key) const = 0;
    // Commits every write since the last flush. Returns false when the values
    // could not be made durable; they stay in memory and the game goes on.
    virtual bool flush() = 0;
    // Every key and its current value, for tools and tests.
    virtual std::map<std::string, int> snapshot() const = 0;
};

// A store that lives only in memory; flush() records a snapshot so tests can
// tell flushed values from unflushed ones.
class MemoryStore final : public Store {
public:
    int get(const std::string& key) const override;
    void set(const std::string& key, int value) override;
    bool exists(const std::string& key) const override;
    bool flush() override;
    std::map<std::string, int> snapshot() const override { return values_; }

    const std::map<std::string, int>& values() const { return values_; }
    const std::map<std::string, int>& flushed() const { return flushed_; }
    int flushCount() const { return flushCount_; }

private:
    std::map<std::string, int> values_;
    std::map<std::string, int> flushed_;
    int flushCount_ = 0;
};

} // namespace engine

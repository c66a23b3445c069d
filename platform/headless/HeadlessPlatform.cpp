/*
 * Turns scripted input into the snapshots the engine polls, and serves its data files and log
 * lines. A press or an interruption waits as pending state until pollInput() hands it over and
 * clears it.
 */
#include "platform/headless/HeadlessPlatform.h"

#include "platform/common/DataDir.h"

#include <ostream>

namespace platform {

HeadlessPlatform::HeadlessPlatform(std::string dataRoot, std::unique_ptr<engine::Store> store)
    : root_(std::move(dataRoot)), store_(store ? std::move(store) : std::make_unique<engine::MemoryStore>())
{
}

void HeadlessPlatform::press(engine::Vec2 px)
{
    input_.pointer = px;
    // Pressing while already held just moves the pointer; a new press needs release() first.
    if (!input_.held) {
        pressedPending_ = true;
    }
    input_.held = true;
}

void HeadlessPlatform::release()
{
    input_.held = false;
}

engine::InputSnapshot HeadlessPlatform::pollInput()
{
    engine::InputSnapshot s = input_;
    // A press and release between two polls still gives pressed, with held false.
    s.pressed = pressedPending_;
    pressedPending_ = false;
    s.back = backHeld_ || backTicks_ > 0;
    if (backTicks_ > 0) {
        --backTicks_;
    }
    s.focusLost = pendingFocus_;
    s.appPaused = pendingPause_;
    pendingFocus_ = 0;
    pendingPause_ = 0;
    return s;
}

std::optional<std::string> HeadlessPlatform::readDataFile(const std::string& path)
{
    // Files added in memory win over the same path on disk.
    auto it = files_.find(path);
    if (it != files_.end()) {
        return it->second;
    }
    return platform::readFileUnder(root_, path);
}

void HeadlessPlatform::log(const std::string& line)
{
    logs_.push_back(line);
    if (echo_ != nullptr) {
        *echo_ << line << '\n';
    }
}

// Clips, volume and the last draw list are kept.
void HeadlessPlatform::clearRecords()
{
    sounds_.clear();
    links_.clear();
    orientations_.clear();
    logs_.clear();
}

} // namespace platform

#include "engine/Behaviour.h"

#include "engine/Runtime.h"

namespace engine {

const void* madeAs(const Behaviour& b)
{
    return b.madeAs_;
}

const Time& Behaviour::time() const
{
    return object_->runtime().time();
}
const InputSnapshot& Behaviour::input() const
{
    return object_->runtime().input();
}
Store& Behaviour::store() const
{
    return object_->runtime().store();
}
Device& Behaviour::device() const
{
    return object_->runtime().device();
}
Random& Behaviour::random() const
{
    return object_->runtime().random();
}
Runtime& Behaviour::scenes() const
{
    return object_->runtime();
}
void Behaviour::listUpdating()
{
    if (object_ != nullptr && !(listed_ && lateListed_)) {
        object_->runtime().behaviourSwitchedOn(*this);
    }
}

View Behaviour::view() const
{
    return object_->runtime().view();
}

} // namespace engine

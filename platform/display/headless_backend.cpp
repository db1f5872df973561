// No window: the framebuffer is all there is. Input comes only from PostEvent (scripts).
#include "backend.h"
#include "event_queue.h"

namespace display {

namespace {
class HeadlessBackend final : public DisplayBackend {
public:
    void Present(const Framebuffer&, const std::vector<Rect>&) override {}
    bool WaitEvent(InputEvent& ev, int timeoutMs) override { return queue_.Wait(ev, timeoutMs); }
    void Wake() override { queue_.Wake(); }
    void PostEvent(const InputEvent& ev) override { queue_.Post(ev); }
    bool Interactive() const override { return false; }

private:
    EventQueue queue_;
};
} // namespace

std::unique_ptr<DisplayBackend> CreateHeadlessBackend(int, int) {
    return std::make_unique<HeadlessBackend>();
}

} // namespace display

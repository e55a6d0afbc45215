/*
 * Runs a Runtime in fixed time steps on headless audio and application services, which the runtime
 * owns and the runner only points at. A quit request found before or after a frame becomes a
 * shutdown, and that state ends both stepping loops. Tapping by path turns an object into a canvas
 * position and queues it like a tap at a point.
 */
#include "engine/headless_runner.hpp"

#include "engine/layout_rect.hpp"

namespace engine {

namespace {
Runtime::Options headlessOptions(float aspect, HeadlessAudioDevice*& audio,
                                 HeadlessApplication*& application) {
    Runtime::Options options;
    options.aspect = aspect;
    auto device = std::make_unique<HeadlessAudioDevice>();
    auto services = std::make_unique<HeadlessApplication>();
    audio = device.get();
    application = services.get();
    options.audio = std::move(device);
    options.application = std::move(services);
    return options;
}
}  // namespace

// audio_ and application_ are declared before runtime_, so they are nulled first and then filled
// in by headlessOptions. With runtime_ declared first, the null initialisers would wipe the
// pointers.
HeadlessRunner::HeadlessRunner(float aspect)
    : audio_(nullptr),
      application_(nullptr),
      runtime_(headlessOptions(aspect, audio_, application_)) {}

void HeadlessRunner::step(int frames) {
    for (int i = 0; i < frames && !runtime_.shutDown(); ++i) {
        if (runtime_.quitRequested()) {  // asked between frames
            runtime_.shutdown();
            break;
        }
        runtime_.step(kHeadlessFrame);
        if (runtime_.quitRequested()) {
            runtime_.shutdown();
        }
    }
}

void HeadlessRunner::runUntilFrame(std::int64_t frame) {
    while (runtime_.clock().frame < frame && !runtime_.shutDown()) {
        step();
    }
}

bool HeadlessRunner::tap(std::string_view path) {
    GameObject* object = scene().find(path);
    if (object == nullptr || object->rect() == nullptr) {
        return false;
    }
    tap(object->rect()->worldRect().center());
    return true;
}

}  // namespace engine

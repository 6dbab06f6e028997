// One window per tool folder: the running window listens under a key of
// its folder, and a second start on the same folder asks it to come to the
// front instead of opening a window of its own.
#pragma once

#include <memory>
#include <string>

namespace velmora {

class TForm;

class WindowHandOver {
public:
    // While this lives, a request under `key` from another process restores
    // `form` and brings it to the front.
    WindowHandOver(TForm& form, const std::string& key);
    ~WindowHandOver();
    WindowHandOver(const WindowHandOver&) = delete;
    WindowHandOver& operator=(const WindowHandOver&) = delete;

    struct Native;

private:
    std::unique_ptr<Native> native_;
};

// Asks the window listening under `key` to come to the front; false when
// none answered.
bool askWindowForward(const std::string& key);

}  // namespace velmora

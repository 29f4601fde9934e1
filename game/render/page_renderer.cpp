/*
 * Owns the page's single Renderer in a function-local static; creating it turns a constructor
 * exception into its message and leaves no renderer.
 */
#include "render/page_renderer.h"

#include <exception>
#include <memory>

namespace zorv::render {

namespace {

std::unique_ptr<Renderer>& instance() {
    static std::unique_ptr<Renderer> renderer;
    return renderer;
}

}  // namespace

std::string createPageRenderer(const std::string& selector, const Display& display) {
    // Freed first, so a failed second call leaves null.
    instance().reset();
    try {
        instance() = std::make_unique<Renderer>(selector, display);
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

Renderer* pageRenderer() { return instance().get(); }

}  // namespace zorv::render

/*
 * Builds trigger zones that run lists of wired operations on entry and exit, and the bindings that
 * let such a zone command a gunman.
 */
#include "content/kit/Bindings.h"

#include "content/kit/Gunman.h"
#include "content/kit/Zones.h"
#include "platform/physics/TriggerBindings.h"

namespace kit {

uw::TriggerBindings& binding_zone(uw::Scene& s, uw::GameObject* parent, const BindingZoneOptions& o) {
    uw::GameObject& z = zone(s, parent, o.name, {}, o.at, {o.size, {}, o.active});
    auto& b = z.add_component<uw::TriggerBindings>();
    b.with_tag = o.tag;
    b.once = o.once;
    b.on_enter = o.on_enter;
    b.on_exit = o.on_exit;
    return b;
}

uw::OperationBinding gunman_command(const Gunman& gunman, int32_t command) {
    // A default Gunman has no root to bind to, so the log is told and an empty binding goes back.
    if (!gunman.root) {
        require(nullptr, "a gunman's command", "the gunman (kit::gunman())");
        return {};
    }
    return uw::OperationBinding::of(*gunman.root, "TerrorBehaviour1", "doCommand", uw::Value(command));
}

}  // namespace kit

#include "story/TypeWriterEffect.h"

#include "platform/core/Engine.h"
#include "story/Characters.h"

namespace {
constexpr double kCharacterTime = 0.03;  // game seconds per character
}  // namespace

UW_DESCRIBE(TypeWriterEffect, uw::Component) {
    d.field("mystring", &TypeWriterEffect::mystring)
        .field("text", &TypeWriterEffect::text)
        .op("ShowText", &TypeWriterEffect::ShowText)
        .seq("AutoType", &TypeWriterEffect::AutoType);
}

void TypeWriterEffect::on_enable() { ShowText(); }

void TypeWriterEffect::ShowText() {
    text = game_object().get_component<uw::Text>();
    text->text.clear();
    uw::debug_log("mystring: " + mystring);
    // Disabling the component does not end its typing; a run left from
    // before would type into the new one, letter for letter, and scramble
    // the text.
    stop_sequence("AutoType");
    start_sequence(AutoType(), "AutoType");
}

uw::Sequence TypeWriterEffect::AutoType() {
    const std::string typed = mystring;  // the text as it was when the typing began
    for (std::string_view c : story::characters(typed)) {
        text->text += c;
        co_await uw::wait_seconds(kCharacterTime);
    }
}

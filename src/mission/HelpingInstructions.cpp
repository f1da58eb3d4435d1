/*
 * Steps through a list of hints on a repeating timer that starts whenever the panel is enabled.
 * index holds the position and is not reset on enabling, so a reopened panel goes on from where it
 * stopped.
 */
#include "mission/HelpingInstructions.h"

#include <cstdint>

UW_DESCRIBE(HelpingInstructions, uw::Component) {
    d.field("instructions", &HelpingInstructions::instructions)
        .field("instructionText", &HelpingInstructions::instructionText)
        .field("index", &HelpingInstructions::index)
        .op("ShowInstructions", &HelpingInstructions::ShowInstructions);
}

void HelpingInstructions::on_enable() { invoke_repeating("ShowInstructions", 2, 10); }

void HelpingInstructions::ShowInstructions() {
    // The panel's first child is the bubble the hint is written in.
    if (uw::GameObject* bubble = game_object().child(0)) bubble->set_active(true);
    const auto count = static_cast<int64_t>(instructions.size());
    // The scene can preset index; a negative value leaves the text alone and still counts up
    // toward the first hint.
    if (index >= 0 && index < count) instructionText->text = instructions[static_cast<size_t>(index)];
    ++index;
    if (index >= count) game_object().set_active(false);
}

#pragma once
// `underworld autoplay`: a bot that plays the missions through the
// player's own inputs.

namespace autoplay {

// The frame the bot plays at, seconds: a phone's thirty frames a second.
inline constexpr double kFrameTime = 1.0 / 30;

}  // namespace autoplay

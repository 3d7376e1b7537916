#pragma once
// Folding one batch of events into the session, and the acts the batch asks
// for. `observe` applies everything but actions and command keys: ticks,
// rectangles and text answers in batch order, then the wheels, then the
// pointer samples resolved together into the frame's interaction. `acts`
// runs later in the frame, against the commands offered at its start.

#include <vector>

#include "kernel/event.hpp"
#include "kernel/session.hpp"
#include "paint/interaction.hpp"
#include "tools/act.hpp"
#include "tools/command.hpp"

namespace tavrendol::kernel {

// The frame's interaction. Key flags are the OR of the batch's Modifiers
// events and never carry over to the next batch; a text answer reaches the
// interaction exactly once.
paint::Interaction observe(Session& session, const std::vector<Event>& events);

// In batch order: each action event's action, and for each command key the
// act `CommandSet::take` hands out (the set loses it, so a key sent twice
// runs twice only when it was offered twice). Everything else is dropped.
std::vector<tools::Act> acts(std::vector<Event> events, tools::CommandSet& commands);

}  // namespace tavrendol::kernel

#pragma once
// The editor's state between frames: the presentation, display state derived
// from one document value and kept until the document changes, and the
// gesture, the open edit with its prediction of the document.
//
// Index:
//   editor/present/presentation.hpp  Presentation: route courses, accents, measured texts
//   editor/present/gesture.hpp       Gesture: the operations of one user action and its prediction
//   editor/present/edit_names.hpp    EditName: the fixed names under which edits are authored

#include "editor/present/edit_names.hpp"
#include "editor/present/gesture.hpp"
#include "editor/present/presentation.hpp"

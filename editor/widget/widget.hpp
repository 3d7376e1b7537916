#pragma once
// The widgets: free functions over a drawing that paint a scope, answer hit
// tests and route wires. The kernel, the tools and export reach the diagram
// through these and the drawing.
//
// Index:
//   editor/widget/scene.hpp            the scene painter: a scope through any renderer, pass by pass
//   editor/widget/display.hpp          painting a whole scope, and the drawings tools hand the scene
//   editor/widget/spatial.hpp          SpatialIndex: the scope's shapes and routes by canvas box
//   editor/widget/hit_queries.hpp      the port, label, route or shape at a point or in a rectangle
//   editor/widget/hit_resolution.hpp   HitTarget: what lies under the pointer
//   editor/widget/alignment.hpp        alignment guides while shapes or pins are dragged
//   editor/widget/foreground.hpp       Foreground: the raised shapes and the routes they disturb
//   editor/widget/clipboard.hpp        copy, cut and paste through the drawing
//   editor/widget/reconstruct.hpp      a route's course rebuilt from its stored waypoints
//   editor/widget/waypoint_router.hpp  routing one course through its waypoints, leg by leg
//   editor/widget/auto_route.hpp       between the router and the drawn route
//   editor/widget/closed_routing.hpp   which wires to re-solve after an edit, and re-solving them
//   editor/widget/healing.hpp          re-solving wires that cannot be laid straight
//   editor/widget/riding.hpp           wires that ride on what a gesture moves
//   editor/widget/rip_up.hpp           throwing courses away so the router lays them anew
//   editor/widget/route_edit.hpp       the route edit session of the edit route tool

#include "editor/widget/alignment.hpp"
#include "editor/widget/auto_route.hpp"
#include "editor/widget/clipboard.hpp"
#include "editor/widget/closed_routing.hpp"
#include "editor/widget/display.hpp"
#include "editor/widget/foreground.hpp"
#include "editor/widget/healing.hpp"
#include "editor/widget/hit_queries.hpp"
#include "editor/widget/hit_resolution.hpp"
#include "editor/widget/reconstruct.hpp"
#include "editor/widget/riding.hpp"
#include "editor/widget/rip_up.hpp"
#include "editor/widget/route_edit.hpp"
#include "editor/widget/scene.hpp"
#include "editor/widget/spatial.hpp"
#include "editor/widget/waypoint_router.hpp"

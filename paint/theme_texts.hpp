#pragma once
// The theme texts compiled into the engine: the role slots that replace the
// built-in defaults, and the canvas font sizes.

#include <string_view>

namespace tavrendol::paint {

// "theme.json": role name → slot name, or null for no colour.
inline constexpr std::string_view THEME_JSON = R"json({
  "ShapeFill": "B02",
  "ShapeStroke": "B04",
  "ShapeTitle": "B05",
  "LockedShapeFill": "B03",
  "LockedShapeTitle": "B04",
  "ShapeType": "B04",
  "LockedShapeType": "B03",
  "LockedHintIcon": "B04",
  "AccentDefault": "B04",
  "Accent0": "B08",
  "Accent1": "B09",
  "Accent2": "B0A",
  "Accent3": "B0B",
  "Accent4": "B0C",
  "Accent5": "B0D",
  "Accent6": "B0E",
  "Accent7": "B0F",
  "TextBoxFill": null,
  "TextBoxStroke": null,
  "AreaStroke": "B06",
  "RouteNormal": "B04",
  "RouteSelected": "B07",
  "RouteHighlighted": "B06",
  "RouteInProgress": "B05",
  "RouteProposedEndpoint": "B03",
  "PinStem": "B04",
  "PinText": "B05",
  "PinTag": "B05",
  "PinStemSelected": "B07",
  "PinTagSelected": "B07",
  "PinLabelPlaceholder": "B04",
  "DragPreviewStroke": "B04",
  "DragActiveFill": "B02",
  "DragActiveStroke": "B0F",
  "EdgeDragPreview": "B04",
  "SelectionFrame": "B09",
  "SelectionFrameOutline": "B0E",
  "ControlHandleFill": "B07",
  "ControlHandleStroke": "B00",
  "WaypointFill": "B0B",
  "ResizeCornerFill": "B04",
  "ResizeCornerStroke": "B07",
  "ResizeCornerActiveFill": "B0C",
  "ResizeCornerActiveStroke": "B07",
  "ImageDragBox": "B0D",
  "MarqueeFill": "B0F",
  "NewBlockPreviewStroke": "B0D",
  "NewPinPreviewFill": "B0D",
  "NewPinPreviewStroke": "B07",
  "RouteStartTarget": "B0B",
  "CanvasBackground": "B00",
  "GridLine": "B02",
  "PinDragIndicator": "B04",
  "DebugMark": "B08",
  "AlignmentGuide": "B07"
})json";

// "font_sizes.json".
inline constexpr std::string_view FONT_SIZES_JSON = R"json({
  "title": 15.0,
  "block_type": 12.75,
  "pin": 13.5,
  "pin_subtitle": 9.0,
  "tag": 11.25,
  "route": 12.0
}
)json";

}  // namespace tavrendol::paint

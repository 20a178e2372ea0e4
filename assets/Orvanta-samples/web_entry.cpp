// The page's engine module runs the demonstration.
#include "assets/Orvanta-samples/demo_application.h"
#include "engine/platform/web/boot/web_application.h"

orvanta::boot::Application orvanta::boot::web_application() { return orvanta::app::demo_application(); }

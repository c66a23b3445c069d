// The page's Math.sin and Math.cos in place of the C library's, whose
// argument reduction for huge angles (tables and all) is a large share of
// the wasm and is never needed here: every angle the game turns is small.
// V8, SpiderMonkey and JavaScriptCore compute both from fdlibm, the source
// of the C library's own, to within an ulp; nothing the wasm computes from
// an angle is compared bit for bit with the desktop (the bot's proofs and
// replays run on the native build and in the editor's worker).
#include "platform/web/JsImports.h"

extern "C" {

double sin(double x)
{
    return js_sin(x);
}

double cos(double x)
{
    return js_cos(x);
}

float sinf(float x)
{
    return static_cast<float>(js_sin(x));
}

float cosf(float x)
{
    return static_cast<float>(js_cos(x));
}
}

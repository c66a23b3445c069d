// The page's functions the wasm calls (tivorra.js provides them under "env").
// Strings go as a pointer and a byte length into the wasm memory.
#pragma once

#include <cstdint>

#define TIVORRA_JS(name) __attribute__((import_module("env"), import_name(#name)))

extern "C" {
TIVORRA_JS(log) void js_log(const char* text, int length);
// Writes the store's JSON text under the page's key; 0 when the browser refused.
TIVORRA_JS(store) int js_store(const char* json, int length);
TIVORRA_JS(clip) void js_clip(int index, const std::int16_t* samples, int count, int rate);
TIVORRA_JS(play) void js_play(int index);
TIVORRA_JS(volume) void js_volume(float volume);
TIVORRA_JS(vibrate) void js_vibrate(int ms);
TIVORRA_JS(open) void js_open(const char* url, int length);
// 1 when the page turns the picture itself (the lock was not possible).
TIVORRA_JS(orient) int js_orient(int orientation);
TIVORRA_JS(top) void js_top(int backLeaves);
// The widest line of the text in ems of the page's font.
TIVORRA_JS(measure) float js_measure(const char* text, int length);
// Math.sin and Math.cos (JsMath.cpp).
TIVORRA_JS(sin) double js_sin(double radians);
TIVORRA_JS(cos) double js_cos(double radians);
}

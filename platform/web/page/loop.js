// The life cycle: one tick per animation frame, none while the page is
// hidden; the app-paused and focus-lost events, and the flushes at hiding
// and at pagehide.
import { NOMINAL, byId, ex, hook, log, memory, ready, repaint, setRepaint, setWasm } from './shared.js';
import { resumeAudio, suspendAudio } from './audio.js';
import { fail } from './failure.js';
import { paint, settleRenderer } from './paint.js';
import { PLAY } from './play.js';
import { restart } from './loader.js';
import { flush, forbidWrites } from './store.js';
import { gl } from './webgl.js';

let lastTime = null;
let rafId = 0;
let stopped = false;
let restarted = false;
function frame(time) {
    rafId = 0;
    if (document.hidden || stopped) return;
    try {
        step(time);
    } catch (e) {
        stop(e);
        return;
    }
    rafId = requestAnimationFrame(frame);
}
// A frame that threw (a trap in the wasm leaves its memory in doubt) stops
// that instance for good: nothing more is written over the stored
// progress and every later call into it does nothing. The first time, the
// game starts again by itself from the stored progress: WebKit's wasm
// compilers now and then trap or miscompute a deterministic frame while a
// function is being tiered up (docs/web.md), and a new instance of the
// compiled module runs mostly on code already tiered up. A second trap gives the
// player the failure line with Retry instead of a picture that no longer
// moves.
function stop(e) {
    stopped = true;
    forbidWrites();
    const idle = {};
    for (const name of Object.keys(ex)) idle[name] = typeof ex[name] === 'function' ? () => 0 : ex[name];
    setWasm(idle, memory);
    log('frame: ' + (e?.message ?? e));
    const failed = (f) => fail('The game stopped (' + (f?.message ?? f) + '). Retry starts it again; your progress is kept.');
    if (restarted) {
        failed(e);
        return;
    }
    restarted = true;
    log('frame: the game starts again from the stored progress');
    restart().then(
        () => {
            stopped = false;
            setRepaint(true);
            resume();
        },
        (f) => {
            forbidWrites();
            failed(f);
        }
    );
}
function step(time) {
    settleRenderer();
    const dt = lastTime === null ? NOMINAL : Math.max(0, (time - lastTime) / 1000);
    lastTime = time;
    const n = ex.tv_frame(dt, (repaint ? 1 : 0) | (gl ? 2 : 0));
    hook.ticks++;
    // The editor's level won (and starting again) or left by Menu: back to the editor.
    if (PLAY && !PLAY.left && ex.tv_level_done()) location.replace('editor/' + PLAY.back, (PLAY.left = 1));
    if (n >= 0) {
        paint(n);
        setRepaint(false);
        if (++hook.frames === 1) {
            byId('loading').hidden = true;
            ready();
        }
    }
}
export function resume() {
    if (!rafId && ex && !document.hidden && !stopped) {
        lastTime = null;
        rafId = requestAnimationFrame(frame);
    }
}

// Leaving (a reload, a link) with WebGL: no more frames for the GPU to
// show, so the next page does not wait behind them; on again if this one
// stays. Not with Canvas 2D: the browser would wait for the event.
export function leaving() {
    cancelAnimationFrame(rafId);
    rafId = 0;
    setTimeout(resume, 1000);
}
export function listenLifeCycle() {
    document.addEventListener('visibilitychange', () => {
        if (document.hidden) {
            cancelAnimationFrame(rafId);
            rafId = 0;
            // The pause reaches the game in one tick run now, unpainted,
            // so the stored state is the paused one; a trap in it is a
            // frame's trap.
            try {
                ex.tv_app_paused();
                ex.tv_frame(NOMINAL, 0);
                hook.ticks++;
                setRepaint(true);
                flush();
            } catch (e) {
                if (!stopped) stop(e);
            }
            suspendAudio();
        } else {
            resumeAudio();
            resume();
        }
    });
    window.addEventListener('pagehide', flush);
    window.addEventListener('blur', () => ex.tv_focus_lost());
}

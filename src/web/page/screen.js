// The machine's screen on the canvas: each copy drawn as it comes, the canvas scaled to its 4:3
// picture, full screen, and the title picture the launcher stands on.
import { $, session, touchDevice } from './session.js';

const canvas = $('screen');
const context = canvas.getContext('2d');
const stage = $('stage');

export function focusCanvas() {
  canvas.focus({ preventScroll: true });
}

let image = null;  // reused from one copy to the next while the size stays

function setCanvasSize(width, height) {
  if (canvas.width === width && canvas.height === height) return;
  canvas.width = width;
  canvas.height = height;
  image = null;
  fit();
}

// The module's hook: a copy of the screen as RGBA pixels in its memory.
export function draw(pointer, width, height) {
  setCanvasSize(width, height);
  image ??= context.createImageData(width, height);
  image.data.set(window.Module.HEAPU8.subarray(pointer, pointer + width * height * 4));
  context.putImageData(image, 0, 0);
}

// The 4:3 picture the screen makes (mode 13h's 320x200 are shown as 320x240, the text
// screen's 640x400 as 640x480), as large as the stage holds it. With a mouse, the largest whole
// multiple, counted in device pixels so that every screen pixel covers the same number of
// them; on a touch screen, where every bit of room counts, all the room there is.
export function fit() {
  const ratio = window.devicePixelRatio || 1;
  const unitWidth = canvas.width, unitHeight = canvas.width * 3 / 4;
  const room = { width: stage.clientWidth * ratio, height: stage.clientHeight * ratio };
  const whole = Math.floor(Math.min(room.width / unitWidth, room.height / unitHeight));
  let width, height;
  if (whole >= 1 && !touchDevice) {
    width = unitWidth * whole;
    height = unitHeight * whole;
  } else {
    width = Math.min(room.width, room.height * 4 / 3);
    height = width * 3 / 4;
  }
  canvas.style.width = `${Math.floor(width) / ratio}px`;
  canvas.style.height = `${Math.floor(height) / ratio}px`;
}

new ResizeObserver(fit).observe(stage);
fit();

export function toggleFullscreen() {
  const whole = document.documentElement;
  if (document.fullscreenElement) {
    document.exitFullscreen().catch(() => {});
  } else if (touchDevice && whole.requestFullscreen) {  // the touch controls go along
    whole.requestFullscreen().catch((error) => console.warn('full screen refused:', error));
  } else if (stage.requestFullscreen) {
    stage.requestFullscreen().catch((error) => console.warn('full screen refused:', error));
  }
}

// In full screen the browser takes Esc to leave it, and Esc also ends a match. While a
// program runs Esc is the program's (where the browser can lock the keyboard; holding Esc
// still leaves full screen); between runs it is the browser's again.
export function escapeToProgram() {
  const keyboard = navigator.keyboard;
  if (!keyboard?.lock) return;
  if (session.running && document.fullscreenElement) {
    keyboard.lock().catch(() => {});
  } else {
    keyboard.unlock();
  }
}
document.addEventListener('fullscreenchange', escapeToProgram);

$('fullscreen').addEventListener('click', () => {
  toggleFullscreen();
  if (session.running) focusCanvas();
});

// The title as the game shows it first, run to its first copy in virtual time, for the
// launcher to stand on; once a page load.
let titlePicture = null;
let taking = false;
let picture = null;  // the run that takes it, while it lasts

// Whether the copies the module reports are the title picture's own run, which no test counts.
export const takingTitle = () => taking;

// Resolves once the title picture's run, if one is under way, has ended.
export const titleTaken = () => picture;

export function takeTitlePicture() {
  const machine = session.machine;
  if (titlePicture || !machine) return Promise.resolve();
  picture ??= (async () => {
    taking = true;
    try {
      const status = await machine.ccall('zrv_run', 'number', ['string', 'string', 'string', 'string'],
        ['zorvane', '# the title alone\n', '#1', ''], { async: true });
      if (status === 0) titlePicture = context.getImageData(0, 0, canvas.width, canvas.height);
    } finally {
      taking = false;
      picture = null;
    }
  })();
  return picture;
}

export function showTitlePicture() {
  if (!titlePicture) return;
  setCanvasSize(titlePicture.width, titlePicture.height);
  context.putImageData(titlePicture, 0, 0);
}

// Functions of the page's runtime that the web build replaces (linked with --js-library; a
// later definition wins over emscripten's own).
mergeInto(LibraryManager.library, {
  // Phones report 3 and more; drawing at 2 looks the same at arm's length and fills less than
  // half the pixels. SDL sizes the canvas's drawing buffer by this.
  emscripten_get_device_pixel_ratio: function () {
    return Math.min(2, (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0);
  },
});

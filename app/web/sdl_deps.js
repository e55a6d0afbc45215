// SDL's sound output calls these emscripten helpers from its own JavaScript without asking
// for them; this entry brings them into the build.
mergeInto(LibraryManager.library, {
  colorballs_sdl_helpers__deps: ["$autoResumeAudioContext", "$dynCall"],
  colorballs_sdl_helpers: function () {},
});

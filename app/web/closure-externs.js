/**
 * @fileoverview Names the closure compiler must keep when it shortens colorballs.js: the
 * properties page.js shares with the game's JavaScript (the game's calls into the page, the
 * file system calls page.js makes, SDL's audio context, which page.js makes at the first tap,
 * and SDL's canvas context, which the page tests read).
 * @externs
 */
/** @type {*} */ Object.prototype.colorballsCanvas;
/** @type {*} */ Object.prototype.colorballsEvent;
/** @type {*} */ Object.prototype.colorballsReport;
/** @type {*} */ Object.prototype.colorballsFilesMounted;
/** @type {*} */ Object.prototype.colorballsFiles;
/** @type {*} */ Object.prototype.audioContext;
/** @type {*} */ Object.prototype.ctx;
/** @type {*} */ Object.prototype.filesystems;
/** @type {*} */ Object.prototype.IDBFS;
/** @type {*} */ Object.prototype.getDB;
/** @type {*} */ Object.prototype.mkdir;
/** @type {*} */ Object.prototype.mount;
/** @type {*} */ Object.prototype.syncfs;
/** @type {*} */ Object.prototype.writeFile;

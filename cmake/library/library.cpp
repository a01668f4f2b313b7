// SPDX-License-Identifier: MIT
// The shared library's objects are its layers' (cmake/library.cmake); a library target needs a
// source of its own all the same.

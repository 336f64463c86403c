// A program that does nothing but is linked with the same shared libraries as the solvane
// command (OpenCV core, libpng, libtiff, OpenEXR): the start-up that the command's --version
// is compared with in bench/cli_vs_gegl.
int main() {
  return 0;
}

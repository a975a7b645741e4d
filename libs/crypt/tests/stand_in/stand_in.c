/* A library that answers to libcrypto's soname but has none of its functions: found first on
   the library path, it stands for a system whose libcrypto is missing or unusable. */
int folium_crypt_stand_in(void) { return 0; }

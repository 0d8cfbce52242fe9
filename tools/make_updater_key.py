#!/usr/bin/env python3
"""Makes the self-updater's signing key pair in minisign's formats, with libsodium.

The public key (the base64 text of the minisign public-key file, 152 characters) is printed for the
TAVLO_UPDATER_PUBKEY build setting. The secret key is written, unencrypted as `minisign -W` would
write it, to the path given, which must lie outside the repository: it signs releases and is never
committed.

    python3 tools/make_updater_key.py ~/.tavlo/updater.key
"""
import base64
import ctypes
import ctypes.util
import os
import sys


def sodium():
    lib = ctypes.CDLL(ctypes.util.find_library("sodium") or "libsodium.so.23")
    if lib.sodium_init() < 0:
        sys.exit("libsodium failed to start")
    return lib


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_updater_key.py SECRET_KEY_PATH")
    secret_path = os.path.abspath(os.path.expanduser(sys.argv[1]))
    repo = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
    if secret_path.startswith(repo + os.sep):
        sys.exit("the secret key must not be written inside the repository")
    if os.path.exists(secret_path):
        sys.exit(f"{secret_path} exists; refusing to overwrite a signing key")

    lib = sodium()
    public = ctypes.create_string_buffer(32)
    secret = ctypes.create_string_buffer(64)
    key_id = ctypes.create_string_buffer(8)
    lib.crypto_sign_keypair(public, secret)
    lib.randombytes_buf(key_id, ctypes.c_size_t(8))

    algorithm = b"Ed"
    key_id_hex = key_id.raw[::-1].hex().upper()  # minisign shows the little-endian id as a number
    public_file = (f"untrusted comment: minisign public key: {key_id_hex}\n"
                   + base64.b64encode(algorithm + key_id.raw + public.raw).decode() + "\n")
    assert len(public_file) == 114
    pubkey = base64.b64encode(public_file.encode()).decode()
    assert len(pubkey) == 152

    # Secret key file: algorithm, no key derivation (unencrypted), BLAKE2b checksum, salt and limits
    # (unused), then key id, secret key and checksum over algorithm + key id + secret key.
    checksum = ctypes.create_string_buffer(32)
    material = algorithm + key_id.raw + secret.raw
    lib.crypto_generichash(checksum, ctypes.c_size_t(32), material, ctypes.c_ulonglong(len(material)),
                           None, ctypes.c_size_t(0))
    blob = (algorithm + b"\x00\x00" + b"B2" + bytes(32) + bytes(8) + bytes(8)
            + key_id.raw + secret.raw + checksum.raw)
    secret_file = ("untrusted comment: minisign encrypted secret key\n"
                   + base64.b64encode(blob).decode() + "\n")
    os.makedirs(os.path.dirname(secret_path), exist_ok=True)
    fd = os.open(secret_path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
    with os.fdopen(fd, "w") as out:
        out.write(secret_file)
    print(pubkey)


if __name__ == "__main__":
    main()

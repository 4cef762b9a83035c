// tests/common/pch.cpp: the translation unit that builds the shared precompiled header.

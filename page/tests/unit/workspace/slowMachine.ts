// The suite shares a busy machine: give screen queries and tests room before calling them failed.
import { configure } from '@testing-library/react';
import { vi } from 'vitest';

configure({ asyncUtilTimeout: 5000 });
vi.setConfig({ testTimeout: 30000 });

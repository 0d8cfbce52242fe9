import type { Plugin } from 'vite';
export declare const PROVIDER_ORIGIN: string;
export declare const PROVIDER_SCRIPT_PATH: string;
export declare function providerStubPage(): Plugin;

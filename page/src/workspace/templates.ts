import { artifactTemplates } from '../lib/nativeApi';
import type { ArtifactTemplate } from './types';

let cache: Promise<ArtifactTemplate[]> | null = null;

/** The document templates, asked for once per page session while that succeeds. */
export function loadArtifactTemplates(): Promise<ArtifactTemplate[]> {
  if (cache) return cache;
  const load = artifactTemplates().then((answer) => {
    const templates = (answer as { templates?: ArtifactTemplate[] } | null)?.templates;
    return Array.isArray(templates) ? templates : [];
  });
  cache = load;
  load.catch(() => {
    if (cache === load) cache = null;
  });
  return load;
}

/** Forgets the cached list (tests start from an empty cache). */
export function resetArtifactTemplates() {
  cache = null;
}

import { beforeEach, describe, expect, it } from 'vitest';
import { loadArtifactTemplates, resetArtifactTemplates } from '../../../src/workspace/templates';
import { installFakeBridge } from '../../support/fakeBridge';

beforeEach(() => resetArtifactTemplates());

describe('loadArtifactTemplates', () => {
  it('asks once while that succeeds, and again after a failure', async () => {
    let fail = true;
    const bridge = installFakeBridge().on('artifact_templates', () =>
      fail ? Promise.reject('request failed: offline') : { templates: [{ cuid: 't1', sku: 'memo', name: 'Memo' }] },
    );
    await expect(loadArtifactTemplates()).rejects.toBe('request failed: offline');
    fail = false;
    const [first, second] = await Promise.all([loadArtifactTemplates(), loadArtifactTemplates()]);
    expect(first).toEqual([{ cuid: 't1', sku: 'memo', name: 'Memo' }]);
    expect(second).toBe(first);
    await loadArtifactTemplates();
    expect(bridge.calls.filter((c) => c.cmd === 'artifact_templates')).toHaveLength(2);
  });
});
